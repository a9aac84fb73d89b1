#pragma once

// Common base of the plain singletons.
class ISingleton {
 public:
  virtual ~ISingleton() = default;
};
