#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tw {

// Flags of the file dialog, as the platform's open-file dialog numbers them.
inline constexpr std::int32_t kOfnOverwritePrompt = 0x2;     // ask before replacing a file (Save)
inline constexpr std::int32_t kOfnHideReadOnly = 0x4;        // no read-only check box
inline constexpr std::int32_t kOfnAllowMultiSelect = 0x200;  // several files at once
inline constexpr std::int32_t kOfnPathMustExist = 0x800;     // only existing folders
inline constexpr std::int32_t kOfnFileMustExist = 0x1000;    // only existing files
inline constexpr std::int32_t kOfnExplorer = 0x80000;        // explorer-style dialog

// The answer did not fit the longest answer accepted.
inline constexpr int kErrDialogAnswerTooLong = 20476;

// The character that separates the folder and the names of a multiple selection.
inline constexpr char kSelectionSeparator = '\0';

enum class FileDialogKind { Open, Save };

// What a file dialog was asked to show: every setting of CmDlg when it was shown.
struct FileDialogRequest {
  FileDialogKind Kind = FileDialogKind::Open;
  std::string Filter;
  std::int16_t FilterIndex = 0;
  std::string FileName;
  std::int32_t MaxFileSize = 0;
  std::int32_t Flags = 0;
  std::string DialogTitle;
};

// A shown dialog answers with the text that becomes FileName: empty when the
// user cancels; the full path of the one file chosen; for several files (only
// with kOfnAllowMultiSelect) the folder, then each name, separated by the
// character 0, with no separator at the end.
using FileDialogHandler = std::function<std::string(const FileDialogRequest&)>;

// Installs a handler and returns the one it replaces. The GUI installs a real
// dialog, tests install a FileDialogAnswerer. With no handler every dialog is
// cancelled at once, so that GUI-free tools never block.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// The common file dialog: settings that the caller makes before each call,
// a modal Open or Save dialog, and the answer in FileName.
class CmDlg {
 public:
  // Labels and patterns alternate, separated by "|":
  // "Lista audio (*.m3u)|*.m3u|Tutti i file (*.*)|*.*". Patterns of one filter
  // are separated by ";" (spaces around them do not count).
  std::string Filter;
  std::int16_t FilterIndex = 0;    // 1-based: the filter shown first
  std::string FileName;            // the name shown at opening; the answer afterwards
  std::int32_t MaxFileSize = 260;  // the longest answer accepted, in bytes
  std::int32_t Flags = 0;
  std::string DialogTitle;  // empty: the system's default title

  // Show the dialog and wait for the user. FileName becomes the answer (empty
  // after a cancel, which raises no error). An answer longer than MaxFileSize
  // raises kErrDialogAnswerTooLong and leaves FileName empty.
  void ShowOpen();
  void ShowSave();

 private:
  void Show(FileDialogKind kind);
};

// One filter of a Filter text.
struct FileFilter {
  std::string Label;
  std::vector<std::string> Patterns;
};

// Splits a Filter text into its filters, in order. A label without patterns
// gets the pattern "*".
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

}  // namespace tw
