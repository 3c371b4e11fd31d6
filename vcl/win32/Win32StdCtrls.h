// The Win32 peers of TEdit, TButton and TLabel.
#pragma once
#include <memory>

#include "vcl/WidgetSet.h"

class TButton;
class TEdit;
class TLabel;
class TWin32Container;

std::unique_ptr<TControlPeer> MakeWin32EditPeer(TEdit& edit, TWin32Container& form);
std::unique_ptr<TControlPeer> MakeWin32ButtonPeer(TButton& button, TWin32Container& form);
std::unique_ptr<TControlPeer> MakeWin32LabelPeer(TLabel& label, TWin32Container& form);

// Clicks the button a button peer shows, as the user would; false for any other peer.
bool ClickButtonPeer(TControlPeer* peer);
