// The counter as the chip holds it: one byte of whole units (seconds or
// minutes), where 0 stops the count.
#pragma once

namespace terms {

const unsigned kMaxCounter = 255;

}  // namespace terms
