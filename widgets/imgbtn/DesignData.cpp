/*
 * Reads and writes a line-based text of named instances, each holding its key/value pairs in a
 * PropertyBag. ParseDesignData walks the text line by line: a [name] line opens a new instance,
 * and each key = value line after it goes into that instance. Parsing stops at the first bad line
 * with an error that names the line. FormatDesignData writes the instances back in order, quoting
 * a value only where NeedsQuotes finds that the bare value would not read back unchanged. Quote
 * and Unquote share the same five escapes.
 */
#include "widgets/imgbtn/DesignData.h"

#include "widgets/imgbtn/TrimBlanks.h"

namespace tw {

namespace {

Error LineError(std::size_t line, const std::string& what) {
  return Error(kErrInvalidArgument, "riga " + std::to_string(line) + ": " + what);
}

// Reads a quoted value (text starts with '"'); false when it is not closed,
// has an unknown escape, or is followed by more than blanks.
bool Unquote(std::string_view text, std::string& out, std::string& why) {
  out.clear();
  // Starts at 1 to step over the opening quote, which the caller has already checked.
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      break;
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash as the last character leaves i at the end, so "\"ab\\" is reported as unclosed
    // rather than as a bad escape.
    if (++i == text.size()) {
      break;
    }
    switch (text[i]) {
      case '"':
        out.push_back('"');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      default:
        why = "sequenza di escape sconosciuta";
        return false;
    }
  }
  // The loop reaches the end only when no closing quote was found, as in "\"abc".
  if (i >= text.size()) {
    why = "virgolette non chiuse";
    return false;
  }
  // Blanks after the closing quote are allowed: "\"a\"  " reads as a.
  if (!TrimBlanks(text.substr(i + 1)).empty()) {
    why = "testo dopo le virgolette di chiusura";
    return false;
  }
  return true;
}

// An empty value stays bare and is written as "key =", which parses back as empty. Blanks at
// either edge would be trimmed by the parser, a leading quote would start quoted reading, and a
// line break would split the line, so each of these needs quotes.
bool NeedsQuotes(std::string_view value) noexcept {
  if (value.empty()) {
    return false;
  }
  if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' || value.back() == '\t' ||
      value.front() == '"') {
    return true;
  }
  for (const char c : value) {
    if (c == '\n' || c == '\r') {
      return true;
    }
  }
  return false;
}

std::string Quote(std::string_view value) {
  std::string out = "\"";
  for (const char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

const PropertyBag* DesignData::Find(std::string_view name) const {
  for (const Instance& instance : instances_) {
    if (instance.Name == name) {
      return &instance.Bag;
    }
  }
  return nullptr;
}

// For a name already present, returns its existing bag instead of adding a second one, so names
// stay unique; the parser rejects a repeated header before it gets here.
PropertyBag& DesignData::Add(std::string_view name) {
  for (Instance& instance : instances_) {
    if (instance.Name == name) {
      return instance.Bag;
    }
  }
  instances_.push_back(Instance{std::string(name), PropertyBag()});
  return instances_.back().Bag;
}

DesignDataOrError ParseDesignData(std::string_view text) {
  DesignData data;
  PropertyBag* current = nullptr;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    // Every line is counted, blank and comment lines too, so an error names the line as it stands
    // in the text.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (line.front() == '[') {
      // A lone "[" fails here, because its last character is the '[' itself; "[]" passes but fails
      // as an empty name.
      if (line.back() != ']') {
        return LineError(lineNumber, "manca ']'");
      }
      const std::string_view name = TrimBlanks(line.substr(1, line.size() - 2));
      if (name.empty()) {
        return LineError(lineNumber, "nome di istanza vuoto");
      }
      if (data.Find(name) != nullptr) {
        return LineError(lineNumber, "istanza ripetuta: " + std::string(name));
      }
      current = &data.Add(name);
      continue;
    }
    // The '=' is checked before the open instance, so a line "abc" before any header reports the
    // missing '='.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return LineError(lineNumber, "manca '='");
    }
    if (current == nullptr) {
      return LineError(lineNumber, "chiave fuori da un'istanza");
    }
    const std::string_view key = TrimBlanks(line.substr(0, equals));
    if (key.empty()) {
      return LineError(lineNumber, "chiave vuota");
    }
    if (current->Has(key)) {
      return LineError(lineNumber, "chiave ripetuta: " + std::string(key));
    }
    const std::string_view raw = TrimBlanks(line.substr(equals + 1));
    std::string value;
    // Only a value that begins with a quote is unquoted; a quote anywhere else is kept as plain
    // text.
    if (!raw.empty() && raw.front() == '"') {
      std::string why;
      if (!Unquote(raw, value, why)) {
        return LineError(lineNumber, why);
      }
    } else {
      value.assign(raw);
    }
    current->Set(key, std::move(value));
  }
  return data;
}

std::string FormatDesignData(const DesignData& data) {
  std::string out;
  for (const DesignData::Instance& instance : data.Instances()) {
    // A blank line goes between instances, never before the first one.
    if (!out.empty()) {
      out.push_back('\n');
    }
    out += "[" + instance.Name + "]\n";
    for (const PropertyBag::Entry& entry : instance.Bag.Entries()) {
      out += entry.Key;
      out += entry.Value.empty() ? " =" : " = ";
      out += NeedsQuotes(entry.Value) ? Quote(entry.Value) : entry.Value;
      out.push_back('\n');
    }
  }
  return out;
}

}  // namespace tw
