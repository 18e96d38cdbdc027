#pragma once

#include <QString>

// The login name of the user running the program: the password database's entry for
// the real user id, else $USER; empty when neither knows one.
QString CurrentUserName();
