#pragma once
// Everything a program built on the framework includes.
#include "framework/ansi_path.h"
#include "framework/ansi_text.h"
#include "framework/cmd_target.h"
#include "framework/data_exchange.h"
#include "framework/dialog.h"
#include "framework/file.h"
#include "framework/file_dialog.h"
#include "framework/framework_ids.h"
#include "framework/path_split.h"
#include "framework/wide_text.h"
#include "framework/win_app.h"
#include "framework/wnd.h"
