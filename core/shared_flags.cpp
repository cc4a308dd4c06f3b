#include "core/shared_flags.hpp"

std::atomic<bool> dongle_updating{false};
