package lmtest;

// A host activity without any of the bridge's methods.
public class EmptyHost {
}
