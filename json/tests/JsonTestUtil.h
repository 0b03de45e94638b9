#pragma once

#include "Json.h"

#include <stdexcept>

// The value as its class; a value of another class fails the test with an exception.
template <class T> T &As(VuzEroz::TJson *Value) {
  T *Result = dynamic_cast<T *>(Value);
  if (Result == nullptr)
    throw std::logic_error("a value of another class");
  return *Result;
}

template <class T> const T &As(const VuzEroz::TJson *Value) {
  const T *Result = dynamic_cast<const T *>(Value);
  if (Result == nullptr)
    throw std::logic_error("a value of another class");
  return *Result;
}
