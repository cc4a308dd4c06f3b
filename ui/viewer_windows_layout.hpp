// A layout helper of the viewer windows: sets how much of a row's spare
// width an element takes, whatever its subject would take. The alarm rows
// give all of it to the message, so the start and end columns keep their
// place from row to row.
#pragma once

#include "elements/indirect.hpp"
#include "elements/proxy.hpp"

namespace viewers {

namespace el = cycfi::elements;

template <typename Subject>
class hstretch_element : public el::proxy<Subject> {
public:
   hstretch_element(float stretch, Subject subject)
    : el::proxy<Subject>(std::move(subject)), stretch_(stretch) {}
   el::view_stretch stretch() const override { return {stretch_, this->subject().stretch().y}; }

private:
   float stretch_;
};

template <typename S>
auto hstretch(float stretch, S&& s)
{
   return hstretch_element<el::detail::subject_t<S>>(stretch,
                                                      el::detail::to_subject(std::forward<S>(s)));
}

}  // namespace viewers
