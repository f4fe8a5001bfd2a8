"""The test bed of the end-to-end tests, the benchmarks and scripts/run: what
a program under test runs in, and how it is driven and looked at.

    namespace, in_namespace  the private network: host names, loopback only
    certificates             the test CA and the server certificate
    servers, update_server,  local HTTP and HTTPS servers under the host
    fake_mirror,             names, the update server's routes, a stand-in
    silent_servers           mirror, servers that never answer
    name_servers             a name server that never answers, one that refuses
    display                  Xvfb with openbox
    session, browser_stand_in  home, runtime folder, session bus, default browser
    program, launcher        a started program: process, exit, output, windows
    window, top_level        one X window: geometry, screenshots, input
    window_watch, placements,  what the X server saw: windows mapped, places
    map_watch                stood at, the moment of mapping
    clipboard, unicode_keys, xtest  the clipboard, the keyboard map, timed input
    design                   what the program shows: hosts, addresses, names, places, colours
    closing                  closing all a run opened, even where one part fails
    process_tree             PSS and CPU of a program and its helpers
    show                     a program on a virtual screen, for scripts/run
"""
