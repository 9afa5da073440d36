#pragma once

#include <QtGlobal>

// The waits (in milliseconds) and bounds of the LAN order link. They are plain values so
// tests can shorten them; the program uses the defaults.
struct LanTimings {
    int examineDelay = 500;   // from a received chunk to the examination of its buffer
    int pushPause = 600;      // between the raw-ware list and the item list of a push
    int stopWait = 1000;      // from the stop notice to closing the device connections
    int connectTimeout = 5000; // an order-taker's connect attempt
    int probeTimeout = 400;   // one host of the subnet search
    // How long an order-taker waits for the server's answer to an order before it tells
    // the waiter that the order went out and waits (a refusal or confirmation heard
    // sooner is told instead).
    int answerGrace = 2500;
    // The most of the window's time one turn of its event loop gives the link: the
    // received envelopes handed out at a time (one at least), and the making of one
    // question about the orders a device keeps (one order at least); the rest follow in
    // the next turns.
    int handOutSlice = 20;
    int askSlice = 15;

    // The largest message each end takes (lan_message_bench --sizes measures the real
    // ones). The server hears from devices it does not know yet (an order, a notice, free
    // text): a real order is a few KB, one of 200 long lines with ten-ware recipes 2.4 MB.
    // The order-taker hears from the server it chose: its largest message is the list push
    // of a large menu (2,000 items with five-ware recipes and a year of prices, 16 MB; the
    // 1,000 raw wares beside them, 2.7 MB). A longer message is refused as its bytes
    // arrive and its connection closed.
    qsizetype maxOrderMessage = qsizetype(4) * 1024 * 1024;
    qsizetype maxPushMessage = qsizetype(64) * 1024 * 1024;

    // Bounds the server keeps against runaway or stray devices.
    int maxDevices = 64;            // connections held at once
    int maxDevicesPerAddress = 16;  // of them from one address
    // Bytes held (waiting for the rest of their message or for their decoding) per device
    // connection, and in all of them together.
    qsizetype maxBuffer = qsizetype(8) * 1024 * 1024;
    qsizetype maxTotalBuffer = qsizetype(32) * 1024 * 1024;

    // Wrong staff passwords from one address: after `freeGuesses` failures in a row, each
    // further check waits guessDelay, doubled with every further failure, up to maxGuessDelay.
    int freeGuesses = 5;
    int guessDelay = 1000;
    int maxGuessDelay = 60000;

    static LanTimings &current();
    static void reset() { current() = LanTimings{}; }
};

