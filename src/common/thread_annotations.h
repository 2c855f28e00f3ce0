// Which lock guards which data, said so that clang's thread-safety analysis can check it: every
// build with clang warns, as an error, where guarded data is touched without its lock or a lock is
// taken twice. Under other compilers the annotations are nothing.
#pragma once

#if defined(__clang__)
#define ADAS_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define ADAS_THREAD_ANNOTATION(x)
#endif

/// A class whose objects are locks.
#define ADAS_CAPABILITY(name) ADAS_THREAD_ANNOTATION(capability(name))
/// A class whose objects hold a lock from their construction to their destruction.
#define ADAS_SCOPED_CAPABILITY ADAS_THREAD_ANNOTATION(scoped_lockable)
/// Data that is read or written only with the lock held.
#define ADAS_GUARDED_BY(lock) ADAS_THREAD_ANNOTATION(guarded_by(lock))
/// A pointer whose target is read or written only with the lock held.
#define ADAS_PT_GUARDED_BY(lock) ADAS_THREAD_ANNOTATION(pt_guarded_by(lock))
/// A function that its caller must call with the lock held.
#define ADAS_REQUIRES(...) ADAS_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
/// A function that its caller must call without the lock, since the function takes it.
#define ADAS_EXCLUDES(...) ADAS_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ADAS_ACQUIRE(...) ADAS_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ADAS_RELEASE(...) ADAS_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ADAS_TRY_ACQUIRE(...) ADAS_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
/// A function that returns a reference to the lock named.
#define ADAS_RETURN_CAPABILITY(lock) ADAS_THREAD_ANNOTATION(lock_returned(lock))
/// A function after whose return the analysis takes the lock as held: for code that only ever runs
/// where a caller outside the analysis's view holds it.
#define ADAS_ASSERT_CAPABILITY(lock) ADAS_THREAD_ANNOTATION(assert_capability(lock))
