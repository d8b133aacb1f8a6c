#pragma once

namespace vyn::base {

// Marks a descriptor to be closed in every program this process starts. Asio opens and
// accepts sockets without the mark, and the web engine's helper processes, started while
// connections are open, would otherwise keep copies of them: a connection closed here
// would then stay open for its peer, which waits for an answer that never comes.
void closeOnExec(int descriptor);

} // namespace vyn::base
