// A deliberately racy program: it shows whether the thread build's
// suppressions let ThreadSanitizer see a Qt container shared between our
// threads without a lock.  A worker thread overwrites the bytes of a
// QByteArray with QByteArray::replace (the copy happens inside QtCore) while
// the main thread reads them; nothing orders the two.  A data race report and
// ThreadSanitizer's exit status 66 mean the race is seen.  The thread build's
// test frame_tsan_probe runs it as the Qt Test programs run (with
// cmake/tsan_qt.supp) and passes only on that report; README, "Building and
// testing", says where the race goes unseen.
#include <QByteArray>

#include <cstdio>
#include <thread>

int main()
{
    QByteArray shared(64, 'a');
    shared.detach(); // the worker's replace writes in place, without reallocating

    std::thread worker([&shared] {
        for (int i = 0; i < 1000; ++i)
            shared.replace(0, 4, i % 2 ? "abcd" : "efgh", 4);
    });
    unsigned sum = 0;
    const char *bytes = shared.constData();
    for (int i = 0; i < 1000; ++i)
        for (int k = 0; k < 4; ++k)
            sum += unsigned(bytes[k]);
    worker.join();
    std::printf("tsan_probe: read %u; a ThreadSanitizer report above is what this program is for\n", sum);
    return 0;
}
