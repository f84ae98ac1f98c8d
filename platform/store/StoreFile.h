// The serialised document form: writing a document to memory or atomically to a file, and the validating reader that
// opens one from memory or a file. Each function throws ox5::Failure and leaves the document unchanged on failure.
#pragma once

#include "platform/store/Ox5.h"

#include <cstdint>

namespace ox5 {

// Items may nest at most this deep below the root, in files and in documents that are saved.
inline constexpr uint32_t kMaxNesting = 512;

// The trailer that follows the root item: "OXT1", u32 flags, u64 body length, u64 hash of the body, u64 hash of the
// trailer's first 24 bytes.
inline constexpr uint64_t kTrailerSize = 32;
inline constexpr uint32_t kTrailerProtected = 0x1;

// Bytes a save of the attached tree writes (signature, root item, trailer); reads no value data.
uint64_t serialisedSize(OX5_Session& doc);
// Writes exactly serialisedSize bytes to buffer; capacity too small -> OX5_E_SIZE.
void saveToMemory(OX5_Session& doc, void* buffer, uint64_t capacity, bool protect);
// Replaces the file at path: temporary file in the same folder, fsync, rename, fsync of the folder.
void saveToPath(OX5_Session& doc, const char* path, bool protect);

// Replaces the document's tree by the one read from bytes / the file at path. Streamed, data blocks of 4 KiB and more
// stay in the file, which the document keeps open, and the body checksum is checked when they are loaded.
void openFromMemory(OX5_Session& doc, const void* bytes, uint64_t size);
void openFromPath(OX5_Session& doc, const char* path, bool streamed);
// Reads the file behind a descriptor the caller keeps, from offset 0 (the descriptor's offset is left alone). A pipe
// or socket is read to its end, streamed or not; a streamed regular file is read in place through a duplicate.
void openFromDescriptor(OX5_Session& doc, int64_t fd, bool streamed);

// The protect switch of an options record (kind OX5_OPTION_PROTECT); false without options.
bool protectRequested(const OX5_Options* options);

} // namespace ox5
