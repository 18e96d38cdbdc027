/*
 * Looks up the real user id with getpwuid_r into a local buffer; a failed lookup or an empty name
 * falls back to $USER.
 */
#include "platform/UserAccount.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

QString CurrentUserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}
