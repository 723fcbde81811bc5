#pragma once
// The About box, opened from the main dialog's system menu.
#include "framework/framework.h"

class CAboutBox : public CDialog {
public:
  CAboutBox();
  ~CAboutBox() override = default;

protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
