/*
 * The common dialog builds a request from its settings, hands it to the one installed handler
 * while a file dialog is counted as open, and checks the answer's length before storing it in
 * FileName. ParseFileFilter splits a Filter text into labels and trimmed patterns.
 */
#include "platform/dialogs/CmDlg.h"

#include "common/Error.h"
#include "platform/dialogs/ModalScope.h"

namespace tw {

namespace {
FileDialogHandler& Handler() {
  static FileDialogHandler handler;
  return handler;
}

std::string TrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    return {};
  }
  // Only spaces are trimmed; tabs and other blanks stay.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) {
      return parts;
    }
    start = end + 1;
  }
}
}  // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler previous = std::move(Handler());
  Handler() = std::move(handler);
  return previous;
}

void CmDlg::ShowOpen() { Show(FileDialogKind::Open); }
void CmDlg::ShowSave() { Show(FileDialogKind::Save); }

void CmDlg::Show(FileDialogKind kind) {
  const FileDialogRequest request{kind, Filter, FilterIndex, FileName, MaxFileSize, Flags, DialogTitle};
  // Copy first: a handler may install another one while it runs.
  FileDialogHandler handler = Handler();
  std::string answer;
  // Without a handler the answer stays empty, a cancel, and no dialog is counted.
  if (handler) {
    const ModalScope open(ModalKind::FileDialog);
    answer = handler(request);
  }
  // A negative MaxFileSize turns the check off; an answer of exactly MaxFileSize bytes is
  // accepted.
  if (MaxFileSize >= 0 && answer.size() > static_cast<std::size_t>(MaxFileSize)) {
    // A truncated list of names would add the wrong files; refuse it whole.
    FileName.clear();
    throw Error(kErrDialogAnswerTooLong, "Troppi file scelti insieme: la risposta supera " +
                                             std::to_string(MaxFileSize) + " caratteri.");
  }
  FileName = std::move(answer);
}

std::vector<FileFilter> ParseFileFilter(const std::string& filter) {
  std::vector<FileFilter> filters;
  if (filter.empty()) {
    return filters;
  }
  const std::vector<std::string> parts = Split(filter, '|');
  // Labels sit at even indexes and their patterns at the next. "A|*.a; *.b|B" gives A with "*.a"
  // and "*.b", then B with "*".
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    FileFilter f;
    f.Label = parts[i];
    if (i + 1 < parts.size()) {
      for (const std::string& pattern : Split(parts[i + 1], ';')) {
        std::string trimmed = TrimSpaces(pattern);
        if (!trimmed.empty()) {
          f.Patterns.push_back(std::move(trimmed));
        }
      }
    }
    // A missing, empty or all-blank pattern part falls back to "*".
    if (f.Patterns.empty()) {
      f.Patterns.emplace_back("*");
    }
    filters.push_back(std::move(f));
  }
  return filters;
}

}  // namespace tw
