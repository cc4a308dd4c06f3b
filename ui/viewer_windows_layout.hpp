// A layout helper of the viewer windows: lets an aligned label take its
// share of a row's spare width. The library's labels do not stretch, and an
// aligned element passes its subject's stretch on, so without this a row's
// aligned texts would all bunch up at its left.
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace viewers {

namespace el = cycfi::elements;

template <typename Subject>
class hgrow_element : public el::proxy<Subject> {
public:
   using el::proxy<Subject>::proxy;
   el::view_stretch stretch() const override { return {1, this->subject().stretch().y}; }
};

template <typename S>
auto hgrow(S&& s)
{
   return hgrow_element<el::detail::subject_t<S>>(el::detail::to_subject(std::forward<S>(s)));
}

}  // namespace viewers
