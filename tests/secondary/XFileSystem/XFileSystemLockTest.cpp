// Tests of the lock file: absent lock files, nesting, and two processes, the
// second of which waits while the first holds the lock (directly and through
// a storage directory with an inner file open).
#include "secondary/XFileSystem/ControlAccess.h"
#include "secondary/XFileSystem/XFSWrapper.h"
#include "tests/secondary/XFileSystem/StoreTestUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storetest;

namespace {

// A pipe for one-byte signals between the test and its child process.
struct Signal {
    int fd[2];
    Signal() { EXPECT_EQ(pipe(fd), 0); }
    ~Signal()
    {
        close(fd[0]);
        close(fd[1]);
    }
    void Send(char c) { EXPECT_EQ(write(fd[1], &c, 1), 1); }
    char Wait()
    {
        char c = 0;
        EXPECT_EQ(read(fd[0], &c, 1), 1);
        return c;
    }
    // True when a byte is waiting now.
    bool Pending()
    {
        struct pollfd p = {fd[0], POLLIN, 0};
        return poll(&p, 1, 0) == 1;
    }
};

// Runs body in a child process; returns its exit status.
template <typename F>
pid_t Spawn(F body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        int rc = 1;
        try {
            rc = body() ? 0 : 2;
        } catch (...) {
            rc = 3;
        }
        _exit(rc);
    }
    return pid;
}

int Join(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ControlAccess, WithoutALockFileLockingFailsQuietlyAndCreatesNothing)
{
    TempFolder t;
    const std::string path = t.Path() + "/catlock";
    ControlAccess lock(path.c_str(), 0);
    EXPECT_FALSE(lock.Lock(1));
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_FALSE(Exists(path));
}

TEST(ControlAccess, LocksDoNotNestAndOneUnlockReleases)
{
    TempFolder t;
    const std::string path = t.Path() + "/catlock";
    WriteBytes(path, Bytes());
    ControlAccess a(path.c_str(), 0);
    ControlAccess b(path.c_str(), 0); // its own open file: excluded like another process
    EXPECT_TRUE(a.Lock(1));
    EXPECT_TRUE(a.Lock(1));
    EXPECT_FALSE(b.Lock(0));
    EXPECT_TRUE(a.Unlock());
    EXPECT_TRUE(b.Lock(0));
    EXPECT_TRUE(b.Unlock());
    EXPECT_TRUE(a.Unlock()); // not locked: true
    EXPECT_TRUE(a.Lock(0));  // opens the file again and takes the region again
    EXPECT_FALSE(b.Lock(0));
    EXPECT_EQ(FileSize(path), 0);
}

TEST(ControlAccess, SecondProcessWaitsUntilTheFirstUnlocks)
{
    TempFolder t;
    const std::string path = t.Path() + "/noteslock";
    WriteBytes(path, Bytes());
    Signal locked, unlocking;
    const pid_t child = Spawn([&] {
        ControlAccess lock(path.c_str(), 0);
        if (!lock.Lock(1))
            return false;
        locked.Send('L');
        usleep(300 * 1000);
        unlocking.Send('U');
        return lock.Unlock();
    });
    ASSERT_EQ(locked.Wait(), 'L');
    ControlAccess mine(path.c_str(), 0);
    EXPECT_FALSE(mine.Lock(0)); // no waiting: refused at once
    EXPECT_FALSE(unlocking.Pending());
    EXPECT_TRUE(mine.Lock(1)); // waits for the child
    EXPECT_TRUE(unlocking.Pending());
    EXPECT_TRUE(mine.Unlock());
    EXPECT_EQ(Join(child), 0);
}

TEST(ControlAccess, StorageDirectoryHoldsTheLockWhileAnInnerFileIsOpen)
{
    TempFolder t;
    const std::string store = t.Sub("notes");
    WriteBytes(store + "lock", Bytes());
    {
        XFSWrapper w(store.c_str(), 2, 0, 666, 0);
        ASSERT_TRUE(w.CreateById(1, 0, true));
        w.Write("old.", 4);
        w.Close();
        EXPECT_FALSE(w.IsLocked());
    }
    Signal opened, closing;
    const pid_t child = Spawn([&] {
        XFSWrapper w(store.c_str(), 2, 0, 666, 0);
        if (!w.OpenById(1) || !w.IsLocked())
            return false;
        opened.Send('O');
        usleep(300 * 1000);
        w.Write("new!", 4);
        closing.Send('C');
        return w.Close();
    });
    ASSERT_EQ(opened.Wait(), 'O');
    XFSWrapper w(store.c_str(), 2, 0, 666, 0);
    ASSERT_TRUE(w.OpenById(1)); // waits until the child closes
    EXPECT_TRUE(closing.Pending());
    char b[5] = {};
    w.Read(b, 4);
    EXPECT_STREQ(b, "new!");
    EXPECT_TRUE(w.Close());
    EXPECT_EQ(Join(child), 0);
    EXPECT_EQ(FileSize(store + "lock"), 0);
}

// A batch of reads takes the lock once and holds it from its first call to
// its end, between the inner files it opens and closes; an inner file still
// open when the batch ends keeps the lock until it is closed.
TEST(ControlAccess, StorageDirectoryHoldsTheLockForAWholeBatch)
{
    TempFolder t;
    const std::string store = t.Sub("notes");
    WriteBytes(store + "lock", Bytes());
    XFSWrapper w(store.c_str(), 2, 0, 666, 0);
    for (uint32_t id = 1; id <= 3; ++id) {
        ASSERT_TRUE(w.CreateById(id, 0, true));
        w.Write("note", 4);
        w.Close();
    }
    ControlAccess other((store + "lock").c_str(), 0);
    w.BeginBatch();
    EXPECT_TRUE(w.IsLocked());
    EXPECT_FALSE(other.Lock(0));
    for (uint32_t id = 1; id <= 3; ++id) {
        ASSERT_TRUE(w.OpenById(id));
        char b[5] = {};
        w.Read(b, 4);
        EXPECT_STREQ(b, "note");
        w.Close();
        EXPECT_TRUE(w.IsLocked());
        EXPECT_FALSE(other.Lock(0));
    }
    ASSERT_TRUE(w.OpenById(2));
    w.EndBatch();
    EXPECT_TRUE(w.IsLocked());
    EXPECT_FALSE(other.Lock(0));
    w.Close();
    EXPECT_FALSE(w.IsLocked());
    EXPECT_TRUE(other.Lock(0));
    EXPECT_TRUE(other.Unlock());
}
