#pragma once
// Driving real windows of another process under Wine (or Windows), the way a person would:
// start a program, find its windows, read their texts and states, press keys and buttons, work the
// common file dialogs and message boxes, capture what is on the screen. One header and one source
// file of winbench/ for each of these.
//
// Every wait polls a condition with a bounded timeout; a timeout is a test failure (the helpers
// throw BenchError, which the tests let GoogleTest report).
#include "winbench/basics.h"
#include "winbench/capture.h"
#include "winbench/file_dialogs.h"
#include "winbench/folders.h"
#include "winbench/input.h"
#include "winbench/message_boxes.h"
#include "winbench/png.h"
#include "winbench/processes.h"
#include "winbench/windows_found.h"
