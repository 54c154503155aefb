#pragma once

#include <cstdint>
#include <vector>

namespace molvik::templates {

// A square company mark as PNG bytes: a disc in `rgb` with a white roof and
// walls, the placeholder a firm replaces with its own logo. Drawn here so the
// templates need no picture file.
std::vector<unsigned char> companyMarkPng(int size, std::uint32_t rgb);

}  // namespace molvik::templates
