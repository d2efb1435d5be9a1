; comment only
