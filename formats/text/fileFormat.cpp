#include "formats/text/fileFormat.h"

ZUN_fileFormat::~ZUN_fileFormat() = default;

bool ZUN_fileFormat::AllowsDuplicateIds() const { return false; }

bool ZUN_fileFormat::SkipsCycleCheck() const { return false; }

void ZUN_fileFormat::SetExtension(void*) {}
