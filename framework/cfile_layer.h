#pragma once
// The file layer over CFile, so that the file errors of whoever works through it (the blend run)
// are CFileExceptions and reach the framework's report unchanged. A replacement is the save of
// framework/file_replace.h, whose header states how it writes and how it can end.
#include "files/file_layer.h"

class CFileLayer : public tessaly::FileLayer {
public:
  std::unique_ptr<tessaly::File> openForReading(const std::string& path) override;
  void requireWritable(const std::string& path) override;
  std::unique_ptr<tessaly::Replacement> createReplacement(const std::string& path) override;
};
