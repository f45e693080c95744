// For a build whose system has no links (WEEKRUN.COM): its inspect never
// reports one, so no walk is ever asked for.
#include "record/data_file_halts.h"
#include "record/trusted_links.h"

namespace weekrun {

Verdict follow_trusted_links(Platform&, const std::string& what, const std::string&,
                             const std::string&, std::string*) {
  return refuse_data_file(what, "a link, where the system has none");
}

}  // namespace weekrun
