#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/Error.h"
#include "widgets/imgbtn/PropertyBag.h"

namespace tw {

// The stored settings of several control instances, kept in one text so that a
// window can hold all its buttons' settings in one resource file.
//
// The text, one item a line (lines end with LF or CR LF):
//
//   # a comment: a line whose first non-blank character is '#'
//   [CmdPlay]                      starts the settings of the instance CmdPlay
//   _extentx = 735                 key = value
//   pictureup = :/images/play_up.png
//   caption = Play
//   caption = "  Play  "           a value in double quotes keeps its blanks;
//                                  inside them \" \\ \n \r \t are escapes
//   mouseicon =                    an empty value
//
// Blanks around the key and around an unquoted value are dropped. Instance
// names are compared exactly; keys regardless of letter case. A key line
// before the first instance, a line that is neither, an empty key or name, an
// instance named twice, a key given twice for one instance, and a quoted value
// that is not closed or is followed by more text are refused with the line's
// number. Bytes other than these markers pass through untouched (UTF-8).
class DesignData {
 public:
  struct Instance {
    std::string Name;
    PropertyBag Bag;
  };

  // The settings of the named instance, or nullptr.
  const PropertyBag* Find(std::string_view name) const;
  // The settings of the named instance, appended empty when it is new.
  PropertyBag& Add(std::string_view name);
  const std::vector<Instance>& Instances() const noexcept { return instances_; }

 private:
  std::vector<Instance> instances_;
};

using DesignDataOrError = std::variant<DesignData, Error>;

// Reads design data from its bytes. The error has the invalid-argument number
// and a description that names the line ("riga 3: manca '='").
DesignDataOrError ParseDesignData(std::string_view text);

// Writes design data in the form that ParseDesignData reads back to equal
// instances, keys and values; values are quoted only where they must be.
// Names and keys are written as they are: they must be ones that the reader
// can give (no line breaks, no "=" in a key, a key not starting with "[" or "#").
std::string FormatDesignData(const DesignData& data);

}  // namespace tw
