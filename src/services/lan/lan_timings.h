#pragma once

#include <QtGlobal>

// The waits (in milliseconds) and bounds of the LAN order link. They are plain values so
// tests can shorten them; the program uses the defaults.
struct LanTimings {
    int examineDelay = 500;   // from a received chunk to the examination of its buffer
    int pushPause = 600;      // between the raw-ware list and the item list of a push
    int stopWait = 1000;      // from "server closed" to closing the device connections
    int connectTimeout = 5000; // an order-taker's connect attempt
    int probeTimeout = 400;   // one host of the subnet search

    // Bounds the server keeps against runaway or stray devices.
    int maxDevices = 64;            // connections held at once
    int maxDevicesPerAddress = 16;  // of them from one address
    qsizetype maxBuffer = qsizetype(64) * 1024 * 1024;      // bytes waiting per connection
    qsizetype maxTotalBuffer = qsizetype(64) * 1024 * 1024; // bytes waiting in all connections

    // Wrong staff passwords from one address: after `freeGuesses` failures in a row, each
    // further check waits guessDelay, doubled with every further failure, up to maxGuessDelay.
    int freeGuesses = 5;
    int guessDelay = 1000;
    int maxGuessDelay = 60000;

    static LanTimings &current();
    static void reset() { current() = LanTimings{}; }
};

