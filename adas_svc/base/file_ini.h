#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zq::rpc {

/// An INI file whose existing keys can be read and rewritten. Saving replaces the written lines
/// only, so comments and order survive. Names are case-sensitive and nothing is trimmed.
class CFileIni {
 public:
  struct Fi_Key {
    uint32_t line = 0;
    bool changed = false;
    std::string key;
    std::string value;
  };

  struct Fi_Item {
    uint32_t line = 0;
    std::string name;
    std::map<std::string, Fi_Key> keys;
  };
  using Sections = std::map<std::string, Fi_Item>;

  enum LineType { kOtherLine = 0, kSectionLine = 1, kKeyLine = 2 };

  /// False for a missing, empty or unreadable file; the content loaded before then stays.
  bool Load(const std::string& path);
  /// Writes the lines back, each ended by CR LF.
  bool Save();

  bool IsLoad() const { return m_Loaded; }
  const std::string& File() const { return m_Path; }

  std::string Str_Read(const std::string& section, const std::string& key,
                       const std::string& fallback) const;
  int32_t I32_Read(const std::string& section, const std::string& key, int32_t fallback) const;

  /// False when the key does not exist: keys are never added.
  bool Str_Write(const std::string& section, const std::string& key, const std::string& value);
  bool I32_Write(const std::string& section, const std::string& key, int32_t value);

  static LineType StrLine_Type(const std::string& line);
  /// Starts the section `name` afresh, dropping the keys it had.
  static Fi_Item* Item_Add(Sections& sections, const std::string& name, uint32_t line);
  static bool Kv_Add(Fi_Item* section, const std::string& key, const std::string& value,
                     uint32_t line);

 private:
  void IndexLines();
  const Fi_Key* Find(const std::string& section, const std::string& key) const;

  std::string m_Path;
  bool m_Loaded = false;
  std::vector<std::string> m_Lines;
  Sections m_Sections;
};

}  // namespace zq::rpc
