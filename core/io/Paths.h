#pragma once
// Temporary: the four headers that replace this one, until every include names the one it needs.
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/FolderScan.h"
#include "core/io/PathText.h"
