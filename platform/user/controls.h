// The platform's control classes, registered once per process. Internal to the window system.
#pragma once

#include <windef.h>

#include <string>
#include <vector>

namespace qvx::user {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterUpDownClass();
void RegisterTrackbarClass();
void RegisterListViewClass();
void RegisterTabClass();
void RegisterDialogClass();

// True when a window and every window above it are enabled: only then does it take input.
bool TakesInput(HWND window);

// What the controls hold, for the display and the test interface, and a person's choices with
// the notifications they bring.
std::vector<std::u16string> ListBoxItems(HWND control);
std::vector<int> ListBoxSelection(HWND control);
void ChooseListBoxItems(HWND control, const std::vector<int>& indices);
std::vector<std::vector<unsigned char>> ListBoxPictures(HWND control);

std::vector<std::u16string> ComboBoxItems(HWND control);
int ComboBoxSelection(HWND control);
void ChooseComboBoxItem(HWND control, int index);
std::vector<std::vector<unsigned char>> ComboBoxPictures(HWND control);

void TrackbarRange(HWND control, int* low, int* high, int* position);
void ChooseTrackbarPosition(HWND control, int position);
// The values at which the trackbar shows a tick, ascending.
std::vector<int> TrackbarTicks(HWND control);
void UpDownRange(HWND control, int* low, int* high, int* position);
void ChooseUpDownPosition(HWND control, int position);

// The height of one row of tabs.
constexpr int kTabRowHeight = 22;
std::vector<std::u16string> TabTitles(HWND control);
int TabSelection(HWND control);
void ChooseTab(HWND control, int index);

// A list view's rows, each row's columns joined by tabs, and the selected rows.
std::vector<std::u16string> ListViewRows(HWND control);
std::vector<int> ListViewSelection(HWND control);
// The width of each column in pixels, and the columns' header titles (none without headers,
// LVS_NOCOLUMNHEADER).
std::vector<int> ListViewColumnWidths(HWND control);
std::vector<std::u16string> ListViewHeaders(HWND control);
void ChooseListViewRows(HWND control, const std::vector<int>& indices);

}  // namespace qvx::user
