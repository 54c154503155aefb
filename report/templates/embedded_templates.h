#pragma once

#include <cstddef>
#include <span>

namespace molvik::templates {

// A default template as the build made it.
struct EmbeddedTemplate {
    const char* fileName;  // UTF-8, e.g. "見積書_横.xlsx"
    const unsigned char* data;
    std::size_t size;
};

// The fourteen default templates, in catalog order (source written by the
// template generator at build time).
std::span<const EmbeddedTemplate> embeddedTemplates();
// The list templates, in the order of kListTemplates.
std::span<const EmbeddedTemplate> embeddedListTemplates();

}  // namespace molvik::templates
