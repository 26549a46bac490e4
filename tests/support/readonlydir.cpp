// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/readonlydir.h"

#include <QFile>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Makes a folder read-only for the object's lifetime, for root as well. Root passes over
// permission bits through these capabilities, so the constructor drops them from the effective set
// and the destructor takes them back.
constexpr unsigned kOverrideCaps =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool SetEffective(bool keepOverride) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Only permitted capabilities can be made effective; asking for more would fail the whole
    // call.
    if (keepOverride)
        data[0].effective |= kOverrideCaps & data[0].permitted;
    else
        data[0].effective &= ~kOverrideCaps;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

ReadOnlyDir::ReadOnlyDir(const QString& path) : m_path(path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther);
    if (geteuid() == 0)
        m_capsDropped = SetEffective(false);
}

ReadOnlyDir::~ReadOnlyDir() {
    // Capabilities come back first, as changing the mode of another user's folder needs
    // CAP_FOWNER.
    if (m_capsDropped)
        SetEffective(true);
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
