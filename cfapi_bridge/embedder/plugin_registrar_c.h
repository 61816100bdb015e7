#pragma once

/* The C boundary between the host program (the toolkit's engine side) and a plug-in library.
 * Only plain C types cross it, so the two sides need not share C++ objects. Everything is used on
 * the platform thread. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KorvanePluginRegistrar KorvanePluginRegistrar;
typedef KorvanePluginRegistrar* KorvanePluginRegistrarRef;
/* One incoming message awaiting its answer; answered exactly once through sendResponse. */
typedef struct KorvaneMessageResponseHandle KorvaneMessageResponseHandle;

typedef void (*KorvaneMessageCallback)(
    const uint8_t* message, size_t size, KorvaneMessageResponseHandle* response, void* userData);
/* Called exactly once per send that passed one; size 0 when nobody handled the message. */
typedef void (*KorvaneReplyCallback)(const uint8_t* reply, size_t size, void* userData);
typedef void (*KorvaneRegistrarDestroyedCallback)(KorvanePluginRegistrarRef registrar);

struct KorvanePluginRegistrar {
    uint32_t structSize;
    void* engine;
    void (*send)(void* engine, const char* channel, const uint8_t* message, size_t size, KorvaneReplyCallback reply,
        void* replyUserData);
    void (*sendResponse)(void* engine, KorvaneMessageResponseHandle* response, const uint8_t* data, size_t size);
    /* A null callback removes the channel's handler. */
    void (*setMessageCallback)(void* engine, const char* channel, KorvaneMessageCallback callback, void* userData);
    /* Called once when the registrar goes away, before its engine stops answering. */
    void (*setDestructionHandler)(void* engine, KorvaneRegistrarDestroyedCallback handler);
    /* Optional platform services the host lends to its plug-ins; null when it has none. */
    void* platform;
};

#ifdef __cplusplus
}
#endif
