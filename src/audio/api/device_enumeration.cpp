/*
 * Offers sound devices to a callback one at a time, and reports success even when the callback
 * stops early.
 */
#include "audio/api/device_enumeration.h"

HRESULT EnumerateSoundDevices(const char* primaryName, const std::vector<EnumeratedDevice>& devices,
                              LPDSENUMCALLBACKA callback, void* context) {
    if (callback == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    if (callback(nullptr, primaryName, "", context) == 0) {
        return DS_OK;
    }
    for (const EnumeratedDevice& device : devices) {
        // The callback's pointer is not const, so a local copy keeps it from changing the list.
        GUID guid = device.guid;
        if (callback(&guid, device.description.c_str(), device.module.c_str(), context) == 0) {
            break;
        }
    }
    return DS_OK;
}
