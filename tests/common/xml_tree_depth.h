// The deepest element of a TinyXML tree (the root element is 1), counted
// without recursion, so a tree too deep for TinyXML's own walks is measured too.
#pragma once

#include <tinyxml.h>

#include <algorithm>

inline int XmlTreeDepth(const TiXmlNode& top) {
  int deepest = 0;
  int depth = 0;
  const TiXmlNode* node = top.FirstChildElement();
  while (node != nullptr) {
    deepest = std::max(deepest, ++depth);
    if (const TiXmlElement* child = node->FirstChildElement()) {
      node = child;
      continue;
    }
    // Up to the first ancestor with a next element.
    while (node != nullptr && node != &top) {
      --depth;
      if (const TiXmlElement* next = node->NextSiblingElement()) {
        node = next;
        break;
      }
      node = node->Parent();
    }
    if (node == &top) break;
  }
  return deepest;
}
