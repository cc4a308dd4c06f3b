// Placing an element that lives elsewhere: by reference (the caller keeps it
// alive) or through a shared pointer (the placement shares ownership).
#pragma once

#include "elements/proxy.hpp"

#include <functional>
#include <memory>
#include <type_traits>

namespace cycfi::elements {

// Refers to an element owned by someone else; it must outlive the reference.
template <typename E>
class reference : public proxy_base {
public:
   explicit reference(E& e) : ref_(e) {}
   element& subject() override { return ref_.get(); }
   element const& subject() const override { return ref_.get(); }
   E& get() const { return ref_.get(); }

private:
   std::reference_wrapper<E> ref_;
};

// Shares ownership of an element through a shared pointer.
template <typename E = element>
class shared_element : public proxy_base {
public:
   explicit shared_element(std::shared_ptr<E> ptr) : ptr_(std::move(ptr)) {}
   element& subject() override { return *ptr_; }
   element const& subject() const override { return *ptr_; }
   E& get() const { return *ptr_; }
   std::shared_ptr<E> const& ptr() const { return ptr_; }

private:
   std::shared_ptr<E> ptr_;
};

// An element that reaches its subject through Base (reference or
// shared_element); it adds nothing else.
template <typename Base>
class indirect : public Base {
public:
   using Base::Base;
};

// Places a shared element without copying it.
template <typename E>
indirect<shared_element<E>> hold(std::shared_ptr<E> ptr)
{
   return indirect<shared_element<E>>(std::move(ptr));
}

// Places an element by reference.
template <typename E>
indirect<reference<E>> link(E& e)
{
   return indirect<reference<E>>(e);
}

namespace detail {
// Makers take a subject by value or as a shared pointer; a shared
// pointer is held, not copied.
template <typename S>
auto to_subject(S&& s)
{
   using type = std::decay_t<S>;
   if constexpr (is_shared_ptr<type>::value)
      return hold(std::forward<S>(s));
   else
      return type(std::forward<S>(s));
}
template <typename S>
using subject_t = decltype(to_subject(std::declval<S>()));
}  // namespace detail

}  // namespace cycfi::elements
