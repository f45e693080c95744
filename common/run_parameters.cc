/*
 * Picks the day, number and switch out of the words by position and takes the rest as the command.
 * A missing word becomes an empty field, so a short line is still built without error and its
 * judgement is left to the caller.
 */
#include "common/run_parameters.h"

#include "common/text.h"

namespace weekrun {
namespace {

std::string parameter(const std::vector<std::string>& parameters, std::size_t index) {
  return index < parameters.size() ? parameters[index] : std::string();
}

// Lower-casing before or after the cut gives the same text; cutting first
// keeps a huge parameter from being copied.
std::string first_lowered(const std::string& text, std::size_t count) {
  return lower_case(cut(text, 0, count));
}

}  // namespace

RunParameters build_run_parameters(const std::vector<std::string>& words,
                                   const std::optional<std::string>& typed_command,
                                   std::size_t first) {
  RunParameters p;
  p.day = first_lowered(parameter(words, first), 3);
  p.number = first_lowered(parameter(words, first + 1), 1);
  const std::string switch_text = parameter(words, first + 2);
  p.not_time = first_lowered(switch_text, 11);
  // The cut keeps just the 11 characters of "/n0900-1400"; the full length still shows whether
  // more followed.
  p.not_time_length = switch_text.size();

  // Typed text is taken whole, even when empty, since joining words would lose its own spacing.
  if (typed_command) {
    p.command_line = *typed_command;
    return p;
  }
  for (std::size_t i = first + 3; i < words.size(); ++i) {
    if (i > first + 3) p.command_line += ' ';
    p.command_line += words[i];
  }
  return p;
}

void skip_words(std::optional<std::string>* typed, int words) {
  if (!*typed) return;
  const std::string& text = **typed;
  std::size_t at = 0;
  // Each pass drops one word and the blanks behind it: one word off "--quiet  mon 1" leaves "mon
  // 1". Running out of text leaves it empty.
  for (int word = 0; word < words; ++word) {
    while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  }
  (*typed)->erase(0, at);
}

}  // namespace weekrun
