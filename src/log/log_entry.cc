/*
 * Builds TLogEntry blocks. Make allocates the header and worst-case UTF-16 text in one raw block
 * and constructs the header in place. It then writes an optional time-and-level prefix, the
 * converted message and CR LF, and records the bytes used. TLogEntryDeleter undoes the placement
 * new and frees the raw block.
 */
#include "log/log_entry.h"

#include <algorithm>
#include <limits>
#include <new>

#include "log/utf16.h"

namespace brevlin {
namespace {

// The level's word as it appears in the prefix, in parentheses; none for llMessage and
// for values outside the table.
std::u16string_view LevelWord(TLogLevel level) {
  switch (level) {
    case llFatal:
      return u"(致命)";
    case llError:
      return u"(错误)";
    case llWarning:
      return u"(警告)";
    case llDebug:
      return u"(调试)";
    case llMessage:
    default:
      return u"";
  }
}

// True for all five levels, llMessage included, which gets the time with an empty word; only
// values above llDebug go without.
bool HasPrefix(TLogLevel level) { return level <= llDebug; }

constexpr std::size_t kLongestPrefix = 15;  // "[hh:mm:ss](xx) "

char16_t* PutTwoDigits(char16_t* out, int value) {
  // Keeps each field at two digits: 123 would be written as "99".
  value = std::clamp(value, 0, 99);
  *out++ = static_cast<char16_t>(u'0' + value / 10);
  *out++ = static_cast<char16_t>(u'0' + value % 10);
  return out;
}

char16_t* PutPrefix(char16_t* out, TLogLevel level, const platform::LocalDateTime& now) {
  *out++ = u'[';
  out = PutTwoDigits(out, now.Hour);
  *out++ = u':';
  out = PutTwoDigits(out, now.Minute);
  *out++ = u':';
  out = PutTwoDigits(out, now.Second);
  *out++ = u']';
  out = std::copy(LevelWord(level).begin(), LevelWord(level).end(), out);
  *out++ = u' ';
  return out;
}

}  // namespace

void TLogEntryDeleter::operator()(TLogEntry* entry) const noexcept {
  entry->~TLogEntry();
  ::operator delete(static_cast<void*>(entry));
}

TLogEntryPtr TLogEntry::Make(std::string_view message, TLogLevel level, const platform::LocalDateTime& now,
                             bool prefix) {
  // ByteCount is int32, so the text may hold at most INT32_MAX/2 code units; reserving the longest
  // prefix and CR LF keeps the final count in range.
  constexpr std::size_t kMaxUnits = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / 2;
  constexpr std::size_t kMaxMessage = kMaxUnits - kLongestPrefix - 2;
  // Cutting by bytes may split the last character, which then reads as U+FFFD.
  if (message.size() > kMaxMessage) message = message.substr(0, kMaxMessage);

  // Prefix room, the conversion's bound and two units for CR LF; ByteCount later counts only the
  // units actually written.
  const std::size_t capacity = kLongestPrefix + Utf16Capacity(message.size()) + 2;
  void* block = ::operator new(sizeof(TLogEntry) + capacity * sizeof(char16_t));
  TLogEntryPtr entry(::new (block) TLogEntry{DateOf(now), level, 0});

  char16_t* out = entry->Text();
  if (prefix && HasPrefix(level)) out = PutPrefix(out, level, now);
  out += Utf8ToUtf16(message, out);
  *out++ = u'\r';
  *out++ = u'\n';
  entry->ByteCount = static_cast<std::int32_t>((out - entry->Text()) * sizeof(char16_t));
  return entry;
}

}  // namespace brevlin
