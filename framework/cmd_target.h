#pragma once
// Message maps: static tables that bind a window message, or a command id, to a member handler.
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()                 // void OnPaint()
//     ON_COMMAND(IDC_GO, OnGo)      // void OnGo()
//   END_MESSAGE_MAP()
//
// A class's map is searched first, then its base class's map, and so on up to CCmdTarget's.
#include <windows.h>

class CCmdTarget;

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // window message; WM_COMMAND for a command entry
  UINT nID;       // command id for WM_COMMAND, 0 for any other message
  // Calls the handler on the target with the message's parameters; returns the message result.
  LRESULT (*pfnInvoke)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();  // nullptr at the root of the chain
  const AFX_MSGMAP_ENTRY* lpEntries;      // ends with an entry whose pfnInvoke is nullptr
};

// The root of every object that receives messages or commands.
class CCmdTarget {
public:
  virtual ~CCmdTarget() = default;

// Operations
  // The first entry for this message and id in this object's map chain, or nullptr.
  const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nID) const;

  // Runs the handler of a command id, if this object's maps have one.
  bool OnCmdMsg(UINT nID);

  // The busy cursor (CWinApp::DoWaitCursor): begin as a wait begins, restore to show it again
  // after a box or a dialog has put the arrow back.
  void BeginWaitCursor();
  void RestoreWaitCursor();

// Overrideables
  virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
  static const AFX_MSGMAP* GetThisMessageMap();
};

#define DECLARE_MESSAGE_MAP()                       \
 protected:                                         \
  static const AFX_MSGMAP* GetThisMessageMap();     \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                             \
    using ThisClass [[maybe_unused]] = theClass;                                \
    using TheBaseClass = baseClass;                                             \
    static const AFX_MSGMAP_ENTRY entries[] = {

#define END_MESSAGE_MAP()                                                     \
      {0, 0, nullptr}};                                                       \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &messageMap;                                                       \
  }

// void memberFxn(): a menu command, an accelerator or a button click with this id.
#define ON_COMMAND(id, memberFxn)                                             \
  {WM_COMMAND, UINT(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {      \
     static_cast<ThisClass*>(t)->memberFxn();                                 \
     return 0;                                                                \
   }},

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                                                    \
  {WM_SYSCOMMAND, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {      \
     static_cast<ThisClass*>(t)->OnSysCommand(UINT(w), l);                    \
     return 0;                                                                \
   }},

// void OnPaint()
#define ON_WM_PAINT()                                                         \
  {WM_PAINT, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {               \
     static_cast<ThisClass*>(t)->OnPaint();                                   \
     return 0;                                                                \
   }},

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                                 \
  {WM_QUERYDRAGICON, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {       \
     return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnQueryDragIcon()); \
   }},

// void OnClose()
#define ON_WM_CLOSE()                                                         \
  {WM_CLOSE, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {               \
     static_cast<ThisClass*>(t)->OnClose();                                   \
     return 0;                                                                \
   }},
