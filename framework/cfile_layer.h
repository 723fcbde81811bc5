#pragma once
// The compositor's file layer over CFile, so that the blend's file errors are CFileExceptions
// and reach the framework's report unchanged.
#include "compositor/file_layer.h"

class CFileLayer : public tessaly::FileLayer {
public:
  std::unique_ptr<tessaly::File> openForReading(const std::string& path) override;
  std::unique_ptr<tessaly::File> createForWriting(const std::string& path) override;
};
