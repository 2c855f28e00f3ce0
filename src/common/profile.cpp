#include "src/common/profile.h"

#include <algorithm>
#include <utility>

#include "platform/files.h"
#include "src/common/text.h"

namespace qm {
namespace {

constexpr size_t kMaxReadLineLength = 512;
constexpr size_t kMaxHeaderNameLength = 30;
constexpr size_t kMaxSectionNameLength = 40;

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view OrEmpty(const char* text) { return text == nullptr ? "" : text; }

int CopyOut(std::string_view text, char* out, int len) {
  return CopyText(text, out, static_cast<size_t>(std::max(len, 0)));
}

// Takes the next line off `text`, without its line end and its leading blanks and "!".
std::string_view TakeLine(std::string_view* text) {
  std::string_view line = text->substr(0, text->find('\n'));
  text->remove_prefix(std::min(line.size() + 1, text->size()));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  while (!line.empty() && (IsBlank(line.front()) || line.front() == '!')) line.remove_prefix(1);
  return line;
}

}  // namespace

CKeyWordItem::CKeyWordItem(std::string_view line, int blank_lines_before)
    : blank_lines_before_(blank_lines_before) {
  if (line.size() > kMaxReadLineLength) overlong_line_ = line;
  line = line.substr(0, kMaxReadLineLength);

  const std::string_view text = SkipBlanks(line);
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0 || text.front() == '#') {
    value_ = line;
    return;
  }
  const std::string_view rest = SkipBlanks(text.substr(equals + 1));
  key_ = TrimRight(text.substr(0, equals));
  separator_ = text.substr(key_.size(), text.size() - rest.size() - key_.size());
  value_ = TrimRight(rest);
}

CKeyWordItem::CKeyWordItem(std::string_view key, std::string_view value, int blank_lines_before)
    : key_(key), separator_("="), value_(value), blank_lines_before_(blank_lines_before) {}

std::string_view CKeyWordItem::value() const {
  return value_ ? std::string_view(*value_) : std::string_view("");
}

int CKeyWordItem::GetProperty(char* out, int len) const { return CopyOut(value(), out, len); }

int CKeyWordItem::SetProperty(std::string_view value) {
  overlong_line_.clear();
  value_ = value.empty() ? std::nullopt : std::optional<std::string>(value);
  return static_cast<int>(value.size());
}

bool CKeyWordItem::operator==(std::string_view key) const {
  return is_key() && EqualIgnoringCase(key_, key);
}

void CKeyWordItem::Print(std::string* file_text) const {
  file_text->append(static_cast<size_t>(blank_lines_before_), '\n');
  if (!value_) return;
  *file_text += (overlong_line_.empty() ? key_ + separator_ + *value_ : overlong_line_) + '\n';
}

CProperties::CProperties(std::string_view name) : name_(name.substr(0, kMaxSectionNameLength)) {}

void CProperties::SetName(int number) { name_ = std::to_string(number); }

std::optional<std::string> CProperties::load(std::string_view* text) {
  trailing_blank_lines_ = 0;
  while (!text->empty()) {
    const std::string_view line = TakeLine(text);
    if (line.empty()) {
      ++trailing_blank_lines_;
    } else if (line.front() == '[') {
      return std::string(line.substr(1, std::min(line.find(']') - 1, kMaxHeaderNameLength)));
    } else {
      lines_.emplace_back(line, std::exchange(trailing_blank_lines_, 0));
    }
  }
  return std::nullopt;
}

void CProperties::store(std::string* file_text) const {
  if (!lines_.empty() && !name_.empty()) *file_text += '[' + name_ + "]\n";
  for (const CKeyWordItem& line : lines_) line.Print(file_text);
  file_text->append(static_cast<size_t>(trailing_blank_lines_), '\n');
}

int CProperties::load(const char* path) {
  const std::optional<std::string> content = zq::platform::ReadTextFile(OrEmpty(path));
  if (!content) return -1;
  std::string_view text = *content;
  load(&text);
  return 0;
}

int CProperties::store(const char* path) const {
  std::string text;
  store(&text);
  return path != nullptr && zq::platform::ReplaceFile(path, text) ? 0 : -1;
}

const CKeyWordItem* CProperties::Find(std::string_view key) const {
  const auto line = std::find(lines_.begin(), lines_.end(), key);
  return line == lines_.end() ? nullptr : &*line;
}

int CProperties::GetProperty(std::string_view key, char* out, int len, const char* fallback) const {
  const CKeyWordItem* line = Find(key);
  return line == nullptr ? CopyOut(OrEmpty(fallback), out, len) : line->GetProperty(out, len);
}

int CProperties::GetProperty(std::string_view key, int fallback) const {
  const CKeyWordItem* line = Find(key);
  if (line == nullptr) return fallback;
  std::string_view text = line->value();
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return myatoi(std::string(text).c_str());
}

int CProperties::SetProperty(std::string_view key, std::string_view value) {
  const auto line = std::find(lines_.begin(), lines_.end(), key);
  if (line != lines_.end()) return line->SetProperty(value);
  if (value.empty()) return 0;

  const auto first_key = std::find_if(lines_.begin(), lines_.end(),
                                      [](const CKeyWordItem& item) { return item.is_key(); });
  lines_.emplace(first_key == lines_.end() ? first_key : first_key + 1, key, value, 0);
  return static_cast<int>(value.size());
}

int CProperties::SetProperty(std::string_view key, int value) {
  return SetProperty(key, std::to_string(value));
}

int CProperties::FirstKeyName(std::string* key, std::string* value) {
  cursor_ = 0;
  return NextKeyName(key, value);
}

int CProperties::NextKeyName(std::string* key, std::string* value) {
  if (cursor_ >= lines_.size()) return 0;
  const CKeyWordItem& line = lines_[cursor_++];
  *key = line.key();
  *value = line.value();
  return 1;
}

CProfile::CProfile(const char* path) { load(path); }

CProfile::~CProfile() {
  if (state_ == State::kChanged) store();
}

int CProfile::load(const char* path) {
  if (state_ == State::kChanged) store();
  sections_.assign(1, CProperties());
  walked_section_.reset();
  state_ = State::kUnsaved;
  path_ = OrEmpty(path);
  if (path_.empty()) return -1;

  const std::optional<std::string> content = zq::platform::ReadTextFile(path_);
  if (!content) return -1;
  std::string_view text = *content;
  while (const auto next_name = sections_.back().load(&text)) sections_.emplace_back(*next_name);
  state_ = State::kClean;
  return 0;
}

int CProfile::store() {
  if (path_.empty()) return -1;
  if (state_ == State::kClean) return 0;
  std::string text;
  for (const CProperties& section : sections_) section.store(&text);
  state_ = zq::platform::ReplaceFile(path_, text) ? State::kClean : State::kUnsaved;
  return state_ == State::kClean ? 0 : -1;
}

std::optional<size_t> CProfile::FindSection(const char* name) const {
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (EqualIgnoringCase(sections_[i].name(), OrEmpty(name))) return i;
  }
  return std::nullopt;
}

const CKeyWordItem* CProfile::FindKey(const char* section, const char* key) const {
  const std::optional<size_t> index = FindSection(section);
  return index ? sections_[*index].Find(OrEmpty(key)) : nullptr;
}

std::string CProfile::GetText(const char* section, const char* key, const char* fallback) const {
  const CKeyWordItem* line = FindKey(section, key);
  return std::string(line == nullptr ? OrEmpty(fallback) : line->value());
}

int CProfile::GetProperty(const char* section, const char* key, char* out, int len,
                          const char* fallback) const {
  const std::optional<size_t> index = FindSection(section);
  return index ? sections_[*index].GetProperty(OrEmpty(key), out, len, fallback)
               : CopyOut(OrEmpty(fallback), out, len);
}

int CProfile::GetProperty(const char* section, const char* key, int fallback) const {
  const std::optional<size_t> index = FindSection(section);
  return index ? sections_[*index].GetProperty(OrEmpty(key), fallback) : fallback;
}

double CProfile::GetNumber(const char* section, const char* key, double fallback) const {
  const CKeyWordItem* line = FindKey(section, key);
  return line == nullptr ? fallback : MyStrToFloat(std::string(line->value()).c_str());
}

int CProfile::SetProperty(const char* section, const char* key, const char* value) {
  state_ = State::kChanged;
  const std::optional<size_t> index = FindSection(section);
  CProperties& target = index ? sections_[*index] : sections_.emplace_back(section);
  return target.SetProperty(OrEmpty(key), OrEmpty(value));
}

int CProfile::SetProperty(const char* section, const char* key, int value) {
  return SetProperty(section, key, std::to_string(value).c_str());
}

void CProfile::RemoveSection(const char* name) {
  state_ = State::kChanged;
  walked_section_.reset();
  const std::string doomed(OrEmpty(name));  // `name` may point into a section that moves.
  const auto matches = [&](const CProperties& s) { return EqualIgnoringCase(s.name(), doomed); };
  sections_.erase(std::remove_if(sections_.begin() + 1, sections_.end(), matches), sections_.end());
}

void CProfile::ReSortSection() {
  state_ = State::kChanged;
  for (CProperties& section : sections_) {
    if (!section.name().empty()) section.SetName(0);
  }
}

const char* CProfile::FirstSectionName() {
  section_cursor_ = 0;
  return NextSectionName();
}

const char* CProfile::NextSectionName() {
  if (section_cursor_ + 1 >= sections_.size()) return nullptr;
  return sections_[++section_cursor_].name().c_str();
}

int CProfile::FirstKeyName(const char* section, std::string* key, std::string* value) {
  walked_section_ = FindSection(section);
  return walked_section_ ? sections_[*walked_section_].FirstKeyName(key, value) : 0;
}

int CProfile::NextKeyName(const char* section, std::string* key, std::string* value) {
  if (!walked_section_ || FindSection(section) != walked_section_) return 0;
  return sections_[*walked_section_].NextKeyName(key, value);
}

}  // namespace qm
