#include "adas_svc/base/file_ini.h"

#include <algorithm>

#include "adas_svc/base/file_util.h"
#include "adas_svc/base/mem_block.h"
#include "adas_svc/base/zq_tool.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

bool ReadText(const std::string& path, std::string& text) {
  const int size = GetFileSize(path);
  if (size == 0) {
    ZQ_LOG_INFO("CFileIni: %s not exist", path.c_str());
    return false;
  }
  CMemBlock content;
  if (!content.New(static_cast<uint32_t>(size))) {
    ZQ_LOG_INFO("CFileIni: %s buf new failed", path.c_str());
    return false;
  }
  const int result = ReadFile(path, content.Get(), size);
  if (result < 0) ZQ_LOG_INFO("CFileIni: %s open failed", path.c_str());
  if (result == 0) ZQ_LOG_INFO("CFileIni: %s data read failed", path.c_str());
  if (result <= 0) return false;
  text.assign(content.Get(), std::find(content.Get(), content.Get() + size, 0));
  return true;
}

}  // namespace

bool CFileIni::Load(const std::string& path) {
  m_Path = path;
  std::string text;
  if (!ReadText(path, text)) return false;

  ZqTool::Str_Split(text, "\n", m_Lines);
  for (std::string& line : m_Lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  IndexLines();
  m_Loaded = true;
  return true;
}

void CFileIni::IndexLines() {
  m_Sections.clear();
  Fi_Item* section = nullptr;
  for (uint32_t number = 0; number < m_Lines.size(); ++number) {
    const std::string& line = m_Lines[number];
    const LineType type = StrLine_Type(line);
    if (type == kSectionLine) {
      section = Item_Add(m_Sections, ZqTool::Str_Take(line, "[", "]"), number);
    } else if (type == kKeyLine) {
      Kv_Add(section, ZqTool::Str_Take(line, "", "="), ZqTool::Str_Take(line, "=", ""), number);
    }
  }
}

bool CFileIni::Save() {
  for (const auto& [name, section] : m_Sections) {
    for (const auto& [key, entry] : section.keys) {
      if (entry.changed) m_Lines[entry.line] = key + "=" + entry.value;
    }
  }
  std::string text;
  for (const std::string& line : m_Lines) text += line + "\r\n";
  return !m_Path.empty() && platform::ReplaceFile(m_Path, text);
}

const CFileIni::Fi_Key* CFileIni::Find(const std::string& section, const std::string& key) const {
  const auto item = m_Sections.find(section);
  if (item == m_Sections.end()) return nullptr;
  const auto entry = item->second.keys.find(key);
  return entry != item->second.keys.end() ? &entry->second : nullptr;
}

std::string CFileIni::Str_Read(const std::string& section, const std::string& key,
                               const std::string& fallback) const {
  const Fi_Key* entry = Find(section, key);
  return entry != nullptr ? entry->value : fallback;
}

int32_t CFileIni::I32_Read(const std::string& section, const std::string& key,
                           int32_t fallback) const {
  const Fi_Key* entry = Find(section, key);
  return entry != nullptr ? ZqTool::Str_To_I32(entry->value) : fallback;
}

bool CFileIni::Str_Write(const std::string& section, const std::string& key,
                         const std::string& value) {
  if (Find(section, key) == nullptr) return false;
  Fi_Key& entry = m_Sections[section].keys[key];
  entry.value = value;
  entry.changed = true;
  return true;
}

bool CFileIni::I32_Write(const std::string& section, const std::string& key, int32_t value) {
  return Str_Write(section, key, ZqTool::I32_To_Str(value));
}

CFileIni::LineType CFileIni::StrLine_Type(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    const bool dashes = line[i] == '-' && (i + 1 == line.size() || line[i + 1] == '-');
    if (line[i] == '#' || dashes) return kOtherLine;
    if (line[i] == '[') return kSectionLine;
    if (line[i] == '=') return kKeyLine;
  }
  return kOtherLine;
}

CFileIni::Fi_Item* CFileIni::Item_Add(Sections& sections, const std::string& name, uint32_t line) {
  return &(sections[name] = {line, name, {}});
}

bool CFileIni::Kv_Add(Fi_Item* section, const std::string& key, const std::string& value,
                      uint32_t line) {
  if (section == nullptr) return false;
  section->keys[key] = {line, false, key, value};
  return true;
}

}  // namespace zq::rpc
