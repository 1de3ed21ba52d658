// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// While one lives, the picture decoders of this thread say nothing on the terminal. Decoders
// report damaged files ("Corrupt JPEG data", "Rejecting image"); the program keeps no log, and a
// picture it cannot read is simply not shown. Messages of other threads go where they went before.
class QuietDecoding {
public:
    QuietDecoding();
    ~QuietDecoding();
    QuietDecoding(const QuietDecoding&) = delete;
    QuietDecoding& operator=(const QuietDecoding&) = delete;
};
