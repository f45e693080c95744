#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace weekrun {

// `path`, whose file name starts at `name_start`, cut so that its name and
// `suffix` after it take `limit` characters: where there is room, the cut
// ends in a digest of the whole name, so that two names cut to one start
// still make two siblings. A build for 8.3 names, which never cuts, links
// long_names_none instead.
std::string cut_to_fit(const std::string& path, std::size_t name_start, std::size_t limit,
                       std::string_view suffix);

}  // namespace weekrun
