// Test helper: finds elements of one type anywhere under an element,
// through proxies and composites, in drawing order.
#pragma once

#include "elements/composite.hpp"
#include "elements/proxy.hpp"

#include <vector>

namespace ui_test {

namespace el = cycfi::elements;

template <typename T>
void find_all(el::element& e, std::vector<T*>& found)
{
   if (auto* t = dynamic_cast<T*>(&e))
      found.push_back(t);
   if (auto* p = dynamic_cast<el::proxy_base*>(&e))
      find_all(p->subject(), found);
   else if (auto* c = dynamic_cast<el::composite_base*>(&e))
      for (std::size_t i = 0; i < c->size(); ++i)
         find_all(c->at(i), found);
}

template <typename T>
std::vector<T*> find_all(el::element& e)
{
   std::vector<T*> found;
   find_all(e, found);
   return found;
}

}  // namespace ui_test
