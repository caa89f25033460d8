#include "widgets/imgbtn/OleColor.h"

namespace tw {

namespace {

struct SystemRole {
  std::uint32_t Index;
  QPalette::ColorRole Role;
  QPalette::ColorGroup Group;
};

// The system colours by index, as the platform palette offers them.
constexpr SystemRole kSystemRoles[] = {
    {0, QPalette::Button, QPalette::Active},            // scroll bar
    {1, QPalette::Window, QPalette::Active},            // desktop
    {2, QPalette::Highlight, QPalette::Active},         // active title bar
    {3, QPalette::Mid, QPalette::Active},               // inactive title bar
    {4, QPalette::Window, QPalette::Active},            // menu
    {5, QPalette::Base, QPalette::Active},              // window background
    {6, QPalette::Shadow, QPalette::Active},            // window frame
    {7, QPalette::WindowText, QPalette::Active},        // menu text
    {8, QPalette::Text, QPalette::Active},              // window text
    {9, QPalette::HighlightedText, QPalette::Active},   // active title text
    {12, QPalette::Window, QPalette::Active},           // application workspace
    {13, QPalette::Highlight, QPalette::Active},        // selected item
    {14, QPalette::HighlightedText, QPalette::Active},  // selected item text
    {15, QPalette::Button, QPalette::Active},           // button face
    {16, QPalette::Dark, QPalette::Active},             // button shadow
    {17, QPalette::Text, QPalette::Disabled},           // grey text
    {18, QPalette::ButtonText, QPalette::Active},       // button text
    {19, QPalette::WindowText, QPalette::Inactive},     // inactive title text
    {20, QPalette::Light, QPalette::Active},            // button highlight
    {21, QPalette::Shadow, QPalette::Active},           // 3-D dark shadow
    {22, QPalette::Midlight, QPalette::Active},         // 3-D light
    {23, QPalette::ToolTipText, QPalette::Active},      // tooltip text
    {24, QPalette::ToolTipBase, QPalette::Active},      // tooltip background
    {26, QPalette::Link, QPalette::Active},             // hot-tracked item
};

}  // namespace

QColor ResolveColor(OleColor color, const QPalette& palette) {
  if ((color & kSystemColorFlag) != 0) {
    const std::uint32_t index = color & ~kSystemColorFlag;
    for (const SystemRole& entry : kSystemRoles) {
      if (entry.Index == index) {
        return palette.color(entry.Group, entry.Role);
      }
    }
    return palette.color(QPalette::Active, QPalette::Window);
  }
  // 0x00BBGGRR; the top byte of a plain colour is not part of it.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

}  // namespace tw
