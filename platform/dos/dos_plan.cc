/*
 * Packs all that the resident part needs into one block of bytes: a header of 16-bit words, then
 * the texts they point to. An offset is the plan's size at the moment its text is added, so a slot
 * must be filled before its bytes are appended.
 */
#include "platform/dos/dos_plan.h"

#include "dos/plan_layout.h"

namespace weekrun {
namespace {

void put_word(std::string* plan, std::size_t slot, std::size_t value) {
  (*plan)[slot] = static_cast<char>(value & 0xff);
  (*plan)[slot + 1] = static_cast<char>((value >> 8) & 0xff);
}

// Appends `text` to the plan, its offset at `slot`...
void add(std::string* plan, std::size_t slot, std::string_view text) {
  put_word(plan, slot, plan->size());
  *plan += text;
}

// ...and its size in the word after that.
void add_sized(std::string* plan, std::size_t slot, std::string_view text) {
  put_word(plan, slot + 2, text.size());
  add(plan, slot, text);
}

}  // namespace

std::string make_dos_plan(const DosPlanParts& parts) {
  std::string plan(PLAN_HEADER_SIZE, '\0');
  add(&plan, PLAN_PROCESSOR, parts.processor);
  plan += '\0';
  // Adds nothing but notes the offset, so that the slot points at the length byte.
  add(&plan, PLAN_TAIL, {});
  // The length leaves out the CR: " /C dir" counts 7.
  plan += static_cast<char>(parts.tail.size());
  plan += parts.tail;
  plan += '\r';
  add(&plan, PLAN_TEMPORARY, parts.temporary);
  plan += '\0';
  add(&plan, PLAN_TARGET, parts.target);
  plan += '\0';
  add_sized(&plan, PLAN_RECORD, parts.record);
  add_sized(&plan, PLAN_BEFORE, parts.before);
  add_sized(&plan, PLAN_AFTER, parts.after);
  add(&plan, PLAN_REASONS, parts.reasons);
  put_word(&plan, PLAN_STATUS, parts.status);
  return plan;
}

}  // namespace weekrun
