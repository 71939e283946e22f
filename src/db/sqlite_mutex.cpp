#include "db/sqlite_mutex.h"

#include <pthread.h>
#include <sqlite3.h>

#include <array>
#include <memory>

namespace zv::db {

namespace {

// SQLite's mutexes with glibc's adaptive kind: a thread that finds one taken spins for a
// moment before it sleeps. Every read on the file takes the same shared-memory mutex at its
// start and end, held for a few instructions; with one connection per I/O thread, sleeping
// and being woken there costs more than the read.
struct Mutex {
    pthread_mutex_t native;
};

void init_native(pthread_mutex_t& native, int kind) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, kind);
    pthread_mutex_init(&native, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

// The library's fixed mutexes (SQLITE_MUTEX_STATIC_MAIN to SQLITE_MUTEX_STATIC_VFS3).
constexpr int kFirstStatic = SQLITE_MUTEX_STATIC_MAIN;
constexpr int kLastStatic = SQLITE_MUTEX_STATIC_VFS3;
std::array<Mutex, kLastStatic - kFirstStatic + 1> g_static_mutexes;

int mutex_init() {
    for (auto& m : g_static_mutexes) init_native(m.native, PTHREAD_MUTEX_ADAPTIVE_NP);
    return SQLITE_OK;
}

int mutex_end() {
    return SQLITE_OK;
}

sqlite3_mutex* mutex_alloc(int id) {
    Mutex* m = nullptr;
    if (id == SQLITE_MUTEX_FAST || id == SQLITE_MUTEX_RECURSIVE) {
        auto made = std::make_unique<Mutex>();
        init_native(made->native, id == SQLITE_MUTEX_RECURSIVE ? PTHREAD_MUTEX_RECURSIVE
                                                               : PTHREAD_MUTEX_ADAPTIVE_NP);
        m = made.release();  // owned by SQLite until mutex_free
    } else if (id >= kFirstStatic && id <= kLastStatic) {
        m = &g_static_mutexes[static_cast<std::size_t>(id - kFirstStatic)];
    }
    return reinterpret_cast<sqlite3_mutex*>(m);
}

Mutex* of(sqlite3_mutex* mutex) {
    return reinterpret_cast<Mutex*>(mutex);
}

void mutex_free(sqlite3_mutex* mutex) {
    std::unique_ptr<Mutex> owned(of(mutex));
    pthread_mutex_destroy(&owned->native);
}

void mutex_enter(sqlite3_mutex* mutex) {
    pthread_mutex_lock(&of(mutex)->native);
}

int mutex_try(sqlite3_mutex* mutex) {
    return pthread_mutex_trylock(&of(mutex)->native) == 0 ? SQLITE_OK : SQLITE_BUSY;
}

void mutex_leave(sqlite3_mutex* mutex) {
    pthread_mutex_unlock(&of(mutex)->native);
}

}  // namespace

bool use_spinning_mutexes() {
    static sqlite3_mutex_methods const methods{mutex_init,  mutex_end,   mutex_alloc,
                                               mutex_free,  mutex_enter, mutex_try,
                                               mutex_leave, nullptr,     nullptr};
    return sqlite3_config(SQLITE_CONFIG_MUTEX, &methods) == SQLITE_OK;
}

}  // namespace zv::db
