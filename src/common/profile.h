// INI files. Comments, blank lines and the spacing around "=" survive a load and store. Names are
// compared without regard to case. No object here has a lock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

/// One line of a section: a key with its value, or any other text, which is kept as it is.
class CKeyWordItem {
 public:
  /// Splits a line that was read from a file. Only its first 512 characters count, but all of it
  /// is written back.
  CKeyWordItem(std::string_view line, int blank_lines_before);
  CKeyWordItem(std::string_view key, std::string_view value, int blank_lines_before);

  [[nodiscard]] bool is_key() const { return !key_.empty(); }
  [[nodiscard]] const std::string& key() const { return key_; }
  /// The value; for other lines, the whole line.
  [[nodiscard]] std::string_view value() const;
  /// The same, cut to `len` - 1 characters and terminated. Returns the length.
  int GetProperty(char* out, int len) const;

  /// An empty value removes the line from the file. Returns the value's length.
  int SetProperty(std::string_view value);
  [[nodiscard]] bool operator==(std::string_view key) const;
  void Print(std::string* file_text) const;

 private:
  std::string key_;
  std::string separator_;
  std::optional<std::string> value_;
  std::string overlong_line_;  // As read, until the value is changed; else empty.
  int blank_lines_before_;
};

/// One section. The lines before the first header form a section without a name.
class CProperties {
 public:
  explicit CProperties(std::string_view name = {});

  [[nodiscard]] const std::string& name() const { return name_; }
  void SetName(int number);

  /// Consumes `*text` up to and including the next section header, whose name it returns.
  std::optional<std::string> load(std::string_view* text);
  /// Appends the section. One without lines loses its header.
  void store(std::string* file_text) const;
  /// The same with a file that holds just this section's lines. 0 or -1.
  int load(const char* path);
  int store(const char* path) const;

  /// Null when the key is absent.
  [[nodiscard]] const CKeyWordItem* Find(std::string_view key) const;
  /// As `CProfile`'s, within this section.
  int GetProperty(std::string_view key, char* out, int len, const char* fallback) const;
  [[nodiscard]] int GetProperty(std::string_view key, int fallback) const;
  /// A new key goes right after the first key, or to the end when there is none.
  int SetProperty(std::string_view key, std::string_view value);
  int SetProperty(std::string_view key, int value);

  /// Walk all lines; the key is empty for a line that has none. 1 per line, then 0.
  int FirstKeyName(std::string* key, std::string* value);
  int NextKeyName(std::string* key, std::string* value);

 private:
  std::string name_;
  std::vector<CKeyWordItem> lines_;
  int trailing_blank_lines_ = 0;
  size_t cursor_ = 0;
};

/// One file. Paths are the device's. A null or empty section name means the
/// lines before the first header. Unsaved changes are stored by `load` and on destruction.
class CProfile {
 public:
  CProfile() = default;
  explicit CProfile(const char* path);
  ~CProfile();
  CProfile(const CProfile&) = delete;
  CProfile& operator=(const CProfile&) = delete;

  /// 0, or -1 when the file cannot be read; the profile is then empty, and `store` creates it.
  int load(const char* path);
  /// Replaces the file whole, unless nothing changed. 0 or -1.
  int store();

  /// The value, or `fallback` when the section or the key is absent.
  [[nodiscard]] std::string GetText(const char* section, const char* key,
                                    const char* fallback) const;
  /// The same, cut to `len` - 1 characters and terminated. Returns the length.
  int GetProperty(const char* section, const char* key, char* out, int len,
                  const char* fallback) const;
  /// Decimal or "0x" hexadecimal, with or without double quotes. An empty value reads as 0.
  [[nodiscard]] int GetProperty(const char* section, const char* key, int fallback) const;
  /// A real number; text that is none reads as 0.
  [[nodiscard]] double GetNumber(const char* section, const char* key, double fallback) const;

  /// Creates the section and the key as needed. Returns the value's length.
  int SetProperty(const char* section, const char* key, const char* value);
  int SetProperty(const char* section, const char* key, int value);

  void RemoveSection(const char* name);
  /// Renames every named section to "0".
  void ReSortSection();

  /// The named sections in order, then null.
  const char* FirstSectionName();
  const char* NextSectionName();
  /// The lines of one section, as `CProperties` walks them.
  int FirstKeyName(const char* section, std::string* key, std::string* value);
  int NextKeyName(const char* section, std::string* key, std::string* value);

 private:
  // kUnsaved: never loaded, or its last store failed. Only an explicit `store` writes it.
  enum class State { kUnsaved, kClean, kChanged };

  [[nodiscard]] std::optional<size_t> FindSection(const char* name) const;
  [[nodiscard]] const CKeyWordItem* FindKey(const char* section, const char* key) const;

  std::vector<CProperties> sections_{1};  // The first is the unnamed one.
  std::string path_;
  State state_ = State::kUnsaved;
  size_t section_cursor_ = 0;
  std::optional<size_t> walked_section_;
};

}  // namespace qm
