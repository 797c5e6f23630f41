/*
 * Derives an archive's password by hashing the app id and package name and putting the salt in
 * front of the encoded digest.
 */
#include "Classes/logic/PackagePassword.h"

#include "BuildSettings.h"
#include "Classes/logic/sha1.h"
#include "engine/base/Base64.h"

std::string PackagePassword::derive(const std::string& salt, const std::string& appId,
                                    const std::string& packageName) {
    std::string message = appId + "." + packageName;
    SHAContext ctx;
    SHAInit(&ctx);
    SHAUpdate(&ctx, reinterpret_cast<const unsigned char*>(message.data()), int(message.size()));
    unsigned char digest[SHA_DIGESTSIZE];
    SHAFinal(digest, &ctx);
    // The salt stays outside the hash, and the raw digest bytes are encoded, not their hex text.
    // Changing either would lock out archives that were already built.
    return salt + engine::base64Encode(digest, sizeof digest);
}

std::string PackagePassword::derive(const std::string& packageName) {
    return derive(PULO_PKG_SALT, PULO_APP_ID, packageName);
}
