// The compilation that makes the precompiled GoogleTest header the test programs share.
