/*
 * Walks one payment's bytes once, keeping four values and noting which required fields came. A
 * field of the wrong kind ends the loop, and a required one that never came also gives false.
 */
#include "models/encoded_payment.h"

#include "models/encoded_reading.h"
#include "models/payment.h"

using namespace EncodedReading;

bool EncodedPayment::read(const std::uint8_t *data, std::size_t size, const yurn::TypeRegistry *registry)
{
    if (size < 2 || data[0] != recordByte(PaymentAdapter::id))
        return false;
    // Amount and date are not reset, since a true result means both were written.
    method.reset();
    type.reset();
    // The fields PaymentAdapter writes under these numbers; 2 and 4 are required though
    // not read here.
    bool ok = true, hasAmount = false, hasId = false, hasDate = false, hasChecked = false;
    try {
        yurn::EncodedFields f(data + 1, size - 1, registry, data[0]);
        while (ok && f.next(fields({0, 1, 2, 3, 4, 11}))) {
            switch (f.number()) {
            case 0:
                // One assignment sets both, so a wrong kind stops the loop and leaves the amount
                // marked as missing.
                ok = hasAmount = isNumber(f);
                if (ok)
                    amount = f.numberValue();
                break;
            case 1: ok = optText(f, method); break;
            case 2: ok = hasId = f.type() == kText; break;
            case 3: ok = hasDate = f.type() != kNull && micros(f, deliveryMicros); break;
            case 4: ok = hasChecked = f.type() == kBool; break;
            case 11: ok = optText(f, type); break;
            default: break;
            }
        }
    } catch (const std::exception &) {
        return false;
    }
    return ok && hasAmount && hasId && hasDate && hasChecked;
}
