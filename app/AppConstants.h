// The program's identity, folder names and fixed texts: values that other code shows, stores or compares, fixed
// for every build so that files written by one build read the same in another.
#pragma once

#include "core/text/String.h"

// Inline variables: every source that includes this header sees them initialised before its own statics that
// use them, whatever order the sources' initialisers run in.
namespace zel {

// Product identity.
inline const quor::String productName(L"Quor Telvio");
inline const quor::String productTitle(L"Quor Telvio 4.2.55");
inline const quor::String productVersion(L"4.2.55.2062");
inline const quor::String productShortName(L"ZEL");
inline const quor::String productIdentifier(L"QuorTelvio");
inline const quor::String makerName(L"Quor");
inline const quor::String productFolderName(L"Telvio");

// The program's own folder inside the system's temporary folder.
inline const quor::String tempFolderName(L"ZELTMP-CD9A7FEB-30B2-4506-9CF4-3CD5626BD0B6");
// The key path of the record holding the version of the last run ("current"), and of the comms settings.
inline const quor::String versionKeyPath(L"Software\\Quor\\Telvio\\version");
inline const quor::String commsKeyPath(L"Software\\Quor\\Quorcom");
// The path under which the global layer's log file is known.
inline const quor::String globalLayerPath(L"zel:/global_layer");
// The folder level of installed ECU definitions.
inline const quor::String ecuDefinitionStoreFolder(L"Quor");

// File types.
inline const quor::String logFileExtension(L".qlo");
inline const quor::String ecuDefinitionKind(L"ecudef");
inline const quor::String imageFileFilter(L"All Image Files|*.png;*.jpg;*.jpeg;*.gif;*.bmp|BMP Files (*.bmp)|*.bmp|"
                                          L"GIF Files (*.gif)|*.gif|JPEG Files (*.jpg)|*.jpg;*.jpeg|"
                                          L"PNG Files (*.png)|*.png");
inline const quor::String defaultImageExtension(L"png");

} // namespace zel
